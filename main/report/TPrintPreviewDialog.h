// The print preview of the main window's multi-sample report: template or custom layout (samples per page,
// rows of plots per sample, which plots in which order), whether the statistics table is printed, page
// browsing and zoom, progress and Cancel while pages are painted, and Save as PDF. It paints nothing
// itself: the preview asks for pages through paintRequested, which the main window answers.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPrintPreviewWidget;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TPrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    TPrintPreviewDialog(QWidget* parent, QPrinter* printer);
    ~TPrintPreviewDialog() override;

    void setTemplateLayoutAvailable(bool available);
    void setUseTemplateLayout(bool use);
    bool useTemplateLayout() const;
    void setIncludeStatsEnabled(bool enabled);
    void setIncludeStats(bool include);
    bool includeStats() const;
    int samplesPerPage() const;
    void setSamplesPerPage(int count);
    int rowsPerSample() const;
    void setRowsPerSample(int count);
    void setPlotList(const QStringList& all, const QStringList& unchecked);
    QStringList checkedPlots() const;
    // -1 while a PDF is written (every page is painted), else the page the preview shows.
    int currentPreviewPage() const;
    bool isSavingPdf() const { return savingPdf; }
    // True while the preview makes its pages, which it shows once all are made.
    bool isMakingPreview() const { return mUpdating; }
    // Preview updates painted so far; tests count repaints with it.
    int updateCount() const { return mUpdateCount; }
    QPrintPreviewWidget* previewWidget() const { return mPrintPreviewWidget; }

    QString documentName;
    bool cancelRequested = false;

    // Form members.
    QCheckBox* mIncludeStatsCB = nullptr;
    QRadioButton* mUseTemplateLayoutRB = nullptr;
    QRadioButton* mUseCustomLayoutRB = nullptr;
    QButtonGroup* mLayoutButtonGroup = nullptr;
    QGroupBox* mCustomLayoutWidget = nullptr;
    QLabel* mCustomLayoutInfoLabel = nullptr;
    QListWidget* mPlotListWidget = nullptr;
    QSpinBox* mSamplesPerPageSB = nullptr;
    QLabel* mSamplesPerPageLabel = nullptr;
    QSpinBox* mRowsPerSampleSB = nullptr;
    QLabel* mRowsPerSampleLabel = nullptr;
    QPrintPreviewWidget* mPrintPreviewWidget = nullptr;
    QPushButton* mPreviousPageButton = nullptr;
    QPushButton* mNextPageButton = nullptr;
    QPushButton* mFitToPageButton = nullptr;
    QPushButton* mFitToWidthButton = nullptr;
    QPushButton* mZoomInButton = nullptr;
    QPushButton* mZoomOutButton = nullptr;
    QProgressBar* mProgressBar = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QPushButton* mSaveAsPDFButton = nullptr;

signals:
    void paintRequested(QPrinter* printer);

public slots:
    void setVisible(bool visible) override;
    virtual void slotPreviousPage();
    virtual void slotNextPage();
    virtual void slotZoomIn();
    virtual void slotZoomOut();
    virtual void slotFitToPage();
    virtual void slotFitToWidth();
    virtual void slotUpdateProgress(int min, int max, int val);
    void slotLayoutTypeButtonClicked(QAbstractButton* button);
    void slotBackgroundUpdatePreview();
    void slotUpdateStarted();
    void slotUpdateComplete();
    void slotPreviewChangedHandler();
    void slotCancelRequested();
    void slotSaveAsPDF();
    // Writes the whole report to the file: painted on this thread, into a temporary file beside it that
    // replaces the file only when painting ended without Cancel. False when Cancel or the file failed.
    bool saveAsPdf(const QString& fileName);

protected:
    // Swallows the pages' paints while the pages are made (see mPagesView).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void connectChanges(bool on);

    bool mUpdatePending = false;
    bool mUpdating = false;
    bool mUpdateAgain = false;
    int mMakingPage = 0;
    int lastPreviewPage = 0;
    QPrinter* printer = nullptr;
    bool savingPdf = false;
    bool mVisibleConnected = false;
    int mUpdateCount = 0;
    // The preview's view of its pages. While the pages are made the preview has freed the ones it shows, and
    // the event loop that turns between samples must not paint them (a paint queued before the update, by a
    // page turn or a scroll, would play a freed page).
    QWidget* mPagesView = nullptr;
};
