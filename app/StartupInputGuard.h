#pragma once

#include <QObject>

class QWidget;

// While start-up runs with the main window on screen (the version check waits for the network and keeps
// the window painted), the window and its controls take no input and cannot be closed. Other windows,
// such as the update window opened during start-up, are not affected.
class StartupInputGuard : public QObject {
public:
    explicit StartupInputGuard(QWidget& window);
    ~StartupInputGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};
