#include "reduced/TReducedControls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ReducedControls
{
QLineEdit* Edit(QWidget* parent, const QString& name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setMinimumWidth(76);
    e->setMaximumWidth(90);
    return e;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QGroupBox* RadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                      QButtonGroup*& buttons, int chosen)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(0);
    buttons = new QButtonGroup(g);
    for (int i = 0; i < items.size(); ++i)
    {
        auto* r = new QRadioButton(items[i], g);
        r->setObjectName(name + QString::number(i));
        buttons->addButton(r, i);
        l->addWidget(r);
    }
    if (chosen >= 0 && chosen < items.size())
        buttons->button(chosen)->setChecked(true);
    return g;
}

QGroupBox* CellCountGroup(QWidget* parent, QLabel*& total, QLabel*& perMicrolitre)
{
    auto* group = new QGroupBox(QStringLiteral(" Cell Count "), parent);
    group->setObjectName(QStringLiteral("GBPD"));
    auto* pd = new QGridLayout(group);
    pd->addWidget(new QLabel(QStringLiteral("Forward Scatter "), group), 0, 0, 2, 1);
    total = new QLabel(QStringLiteral("0"), group);
    total->setObjectName(QStringLiteral("LTFSC"));
    perMicrolitre = new QLabel(QStringLiteral("0"), group);
    perMicrolitre->setObjectName(QStringLiteral("LFSC"));
    pd->addWidget(total, 0, 1);
    pd->addWidget(new QLabel(QStringLiteral("- Total Count"), group), 0, 2);
    pd->addWidget(perMicrolitre, 1, 1);
    pd->addWidget(new QLabel(QStringLiteral("- Cells/µL"), group), 1, 2);
    return group;
}

void ExtendGainChoices(QGroupBox& group, QButtonGroup& buttons, const QStringList& all)
{
    if (buttons.buttons().size() > 6)
        return;
    for (int i = 6; i < all.size(); ++i)
    {
        auto* r = new QRadioButton(all[i], &group);
        r->setObjectName(group.objectName() + QString::number(buttons.buttons().size()));
        buttons.addButton(r, buttons.buttons().size());
        group.layout()->addWidget(r);
    }
}
} // namespace ReducedControls
