#pragma once

#include <QIdentityProxyModel>
#include <QLocale>

// The file dialog's list with its dates and sizes written the Chinese way. Qt's file list writes them
// in the machine's locale: English dates under a C locale, beside Chinese texts.
class FileListDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QLocale chinese_{QLocale::Chinese, QLocale::China};
};
