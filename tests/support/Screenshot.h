#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

// A window's pixels as the X server holds them, read by a separate program (ImageMagick's import):
// what the screen shows, whether or not the window's thread is free to paint. Null without an X server.
inline QImage screenshot(WId window, const std::filesystem::path& file)
{
    const std::string command = "import -window " + std::to_string(window) + " png:" + file.string();
    if (std::system(command.c_str()) != 0)
        return {};
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}
