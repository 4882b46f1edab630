/*
 * Builds the setup window in code, fills it from the engine and hands the operator's entries back
 * as text, a unit and a parameter number. Both number memos share one change handler, which
 * filters what is typed, pasted or set by SetLists. Execute calls FormShow before the modal
 * choice, and FormShow reads the engine, so SetEngine has to come first. Nothing here writes to
 * the engine: the caller collects the entries through the accessors.
 */
#include "UStdSetupDlg.h"

#include "TKelvaraCore.h"
#include "TKelvaraStdCurve.h"

#include "app/TZarvoCore.h"
#include "dialogs/TAParamNamesDlg.h"
#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace
{
// The illustration: a rising curve through standard points.
QPixmap CurvePicture(QSize size)
{
    // Everything is placed relative to the given size, with the axes' origin 10 pixels in from the
    // left and bottom edges.
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = size.width(), h = size.height();
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawLine(10, h - 10, w - 5, h - 10);
    painter.drawLine(10, 5, 10, h - 10);
    painter.setPen(QPen(QColor(0, 128, 0), 3));
    painter.drawLine(12, h - 14, w - 10, 12);
    painter.setBrush(QColor(0, 128, 0));
    for (int i = 1; i <= 4; ++i)
    {
        // The diamonds sit at fifths of the green line. For 158 by 260, i = 1 gives x = 12 + 136 /
        // 5 = 39.2 and y = 246 - 234 / 5 = 199.2; i = 5 would be the line's end at (148, 12), so
        // the loop stops at 4.
        const QPointF p(12 + (w - 22) * i / 5.0, h - 14 - (h - 26) * i / 5.0);
        painter.drawPolygon(QPolygonF({p + QPointF(0, -5), p + QPointF(5, 0), p + QPointF(0, 5), p + QPointF(-5, 0)}));
    }
    return picture;
}

// An empty memo gives an empty list, because splitting an empty string would give one empty line
// instead. Blank lines within or after other text are kept.
QStringList Lines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
} // namespace

TAStdSetupDlg::TAStdSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AStdSetupDlg"));
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(563, 328);
    ApplyFrameworkLook(this);
    auto label = [this](const char* name, const char* text, int x, int y) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, 330, 16);
        return l;
    };
    auto memo = [this](const char* name, int x, int y) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setGeometry(x, y, 150, 120);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The lambda passes on the memo that changed, so one handler serves both lists.
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { stdQtyListChange(m); });
        return m;
    };
    Label1 = label("Label1", "Select the parameter to be used for computation:", 12, 12);
    cbStdCurveParam = new QComboBox(this);
    cbStdCurveParam->setObjectName(QStringLiteral("cbStdCurveParam"));
    cbStdCurveParam->setGeometry(12, 32, 200, 22);
    Label2 = label("Label2", "Specify the unit of concentration:", 12, 64);
    editQtyUnit = new QLineEdit(this);
    editQtyUnit->setObjectName(QStringLiteral("editQtyUnit"));
    editQtyUnit->setMaxLength(40);
    editQtyUnit->setGeometry(12, 84, 200, 22);
    LMsg = label("LMsg", "Enter the standard concentrations:", 12, 118);
    // The captions above the memos wrap over two lines, so they replace the 16-pixel height that
    // the label helper sets.
    LMsg->setGeometry(12, 118, 160, 30);
    LMsg->setWordWrap(true);
    stdQtyList = memo("stdQtyList", 12, 152);
    Label3 = label("Label3", "Enter the Dilution Factor values for Unknowns and Controls:", 180, 118);
    Label3->setGeometry(180, 118, 200, 30);
    Label3->setWordWrap(true);
    dilFactorList = memo("dilFactorList", 180, 152);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(392, 12, 158, 260);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 158, 260);
    Image1->setScaledContents(true);
    Image1->setPixmap(CurvePicture(QSize(158, 260)));
    BtOK = new QPushButton(QStringLiteral("OK"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setGeometry(380, 290, 80, 26);
    connect(BtOK, &QPushButton::clicked, this, [this] { done(1); });
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(470, 290, 80, 26);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TAStdSetupDlg::SetLists(const QStringList& standards, const QStringList& dilutions)
{
    // The entries are joined with commas because SortedLines takes one string, and its result goes
    // in one value a line. Setting the text also fires textChanged, so these values pass through
    // stdQtyListChange like typed ones.
    stdQtyList->setPlainText(Kelvara::SortedLines(standards.join(QLatin1Char(',')), true).join(QLatin1Char('\n')));
    dilFactorList->setPlainText(Kelvara::SortedLines(dilutions.join(QLatin1Char(',')), false).join(QLatin1Char('\n')));
}

QStringList TAStdSetupDlg::StandardLines() const { return Lines(stdQtyList); }
QStringList TAStdSetupDlg::DilutionLines() const { return Lines(dilFactorList); }
QString TAStdSetupDlg::Unit() const { return editQtyUnit->text().trimmed(); }
int TAStdSetupDlg::ParameterIndex() const
{
    // Without a selected item the data is invalid, and toInt would turn it into 0, which is a real
    // parameter number; hence the explicit -1.
    const QVariant parameter = cbStdCurveParam->currentData();
    return parameter.isValid() ? parameter.toInt() : -1;
}

void TAStdSetupDlg::FormShow()
{
    if (mEngine == 0)
        return;
    auto& core = TZarvoCore::Instance().Table();
    cbStdCurveParam->clear();
    const int count = core.ZarvoAssayEngine_GetNumParameters ? core.ZarvoAssayEngine_GetNumParameters(mEngine) : 0;
    int selected = -1;
    const int current = KelvaraCore().ZarvoKelvaraAssayEngine_GetStdCurveParameter(mEngine);
    for (int p = 0; p < count; ++p)
    {
        // The buffers are zeroed and one byte longer than the size passed, so 128 characters
        // written without a terminator still end in a zero.
        char name[129] = {}, shortName[129] = {};
        if (!TAParamNamesDlg::GetParameterName ||
            TAParamNamesDlg::GetParameterName(mEngine, p, name, 128, shortName, 128) != 0)
            continue;
        // Each item keeps its parameter number: a parameter whose names cannot be read leaves no item.
        if (p == current)
            selected = cbStdCurveParam->count();
        cbStdCurveParam->addItem(QString::fromLatin1(shortName, int(qstrnlen(shortName, 128))), p);
    }
    // Qt selects the first item added to an empty combo box. Setting the index even when it is -1
    // clears that, so an engine parameter missing from the list shows as no choice.
    cbStdCurveParam->setCurrentIndex(selected);
    char unit[129] = {};
    KelvaraCore().ZarvoKelvaraAssayEngine_GetStdCurveUnit(mEngine, unit, 128);
    if (unit[0] != '\0')
        editQtyUnit->setText(QString::fromLatin1(unit, int(qstrnlen(unit, 128))));
}

// Replacing the text fires textChanged again and re-enters this method; the nested call finds the
// filter changes nothing and returns. FilterNumberLines must therefore leave its own output
// unchanged, or the calls would not end.
void TAStdSetupDlg::stdQtyListChange(QPlainTextEdit* memo)
{
    const QStringList lines = Lines(memo);
    const QStringList filtered = Kelvara::FilterNumberLines(lines);
    if (filtered == lines)
        return;
    // The corrected text, the caret kept on its line.
    const int block = memo->textCursor().blockNumber();
    // setPlainText moves the caret to the start, which is why its line number is taken beforehand.
    memo->setPlainText(filtered.join(QLatin1Char('\n')));
    QTextCursor cursor(memo->document()->findBlockByNumber(block));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(cursor);
}

int TAStdSetupDlg::Execute()
{
    FormShow();
    // The choices carry the same numbers as the buttons' done calls, 1 for OK and 2 for Cancel.
    return AskModalChoice(*this, windowTitle(), {{BtOK, BtOK->text(), 1}, {BtnCancel, BtnCancel->text(), 2}}, 2);
}
