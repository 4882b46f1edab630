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

    // SIGTERM and SIGINT end the event loop as a quit does, so that the program closes what it holds (the
    // companion link's socket, the instance channel) instead of leaving it behind for the next start.
    void quitOnTerminate();

signals:
    void signalActivationChanged(bool activated);

private:
    std::unique_ptr<CZarvoSingleApplication> mSingleInstance;
};
