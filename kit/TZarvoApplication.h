// The program's application object: one instance per machine, its font, and whether it is active.
#pragma once

#include <QApplication>

#include <memory>

class CZarvoSingleApplication;

class TZarvoApplication : public QApplication
{
    Q_OBJECT
public:
    TZarvoApplication(const QString& id, int& argc, char** argv);
    ~TZarvoApplication() override;

    // The running-instance channel under the id given at construction.
    CZarvoSingleApplication& singleInstance() { return *mSingleInstance; }

    bool event(QEvent* event) override;

signals:
    void signalActivationChanged(bool activated);

private:
    std::unique_ptr<CZarvoSingleApplication> mSingleInstance;
};
