#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs inspect on the modal dialog that the next call opens, then closes that dialog (rejected, unless
// inspect closed it itself).
inline void whenModalOpens(std::function<void(QWidget*)> inspect)
{
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        inspect(dialog);
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
}
