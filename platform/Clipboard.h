#pragma once

#include <QString>

// The desktop's clipboard, as the window reads it for "粘贴".
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
};

// The toolkit's clipboard of the running desktop.
class SystemClipboard final : public Clipboard {
public:
    QString text() const override;
};
