#include "online/CaptchaImage.h"

#include "net/HttpRequest.h"
#include "net/RandomText.h"
#include "net/TransferCancellation.h"
#include "online/Logging.h"
#include "platform/FileWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr const char* captchaPath = "/softapi/index.php/api/V/v";
// A captcha is a few kilobytes; anything much larger is not one.
constexpr size_t maxAnswerBytes = 4 * 1024 * 1024;
constexpr qint64 maxPixels = 4096LL * 4096LL;
constexpr int nameAttempts = 32;

// The two passing files of one captcha, removed again on return.
class CaptchaFiles {
public:
    CaptchaFiles() = default;
    CaptchaFiles(const CaptchaFiles&) = delete;
    CaptchaFiles& operator=(const CaptchaFiles&) = delete;
    ~CaptchaFiles()
    {
        for (const std::filesystem::path& file : made_)
            ::unlink(file.c_str());
    }

    // Writes both under one name nothing had, trying a new name when either is taken; false when
    // no name was free or a write failed.
    bool write(const CaptchaSource& source, const std::string& bmp, const std::string& jpg)
    {
        // Created afresh, never through a file or link already there, and private to this user.
        const FileWriteOptions options{.sharedDirectory = true, .mode = {}, .exclusive = true};
        for (int attempt = 0; attempt < nameAttempts; ++attempt) {
            const std::string name = source.randomName ? source.randomName() : RandomText();
            const std::string base = (source.temporaryDirectory / ("imgcode_" + name)).string();
            const FileWriteResult bmpWritten = WriteWholeFile(base + ".bmp", bmp, options);
            if (bmpWritten.error == EEXIST)
                continue;
            if (!bmpWritten)
                return false;
            made_.emplace_back(base + ".bmp");
            const FileWriteResult jpgWritten = WriteWholeFile(base + ".jpg", jpg, options);
            if (jpgWritten.error == EEXIST) {
                ::unlink(made_.back().c_str());
                made_.pop_back();
                continue;
            }
            if (!jpgWritten)
                return false;
            made_.emplace_back(base + ".jpg");
            return true;
        }
        return false;
    }

private:
    std::vector<std::filesystem::path> made_;
};

// The picture in an answer, bounded in size; a null image when it holds none.
QImage decodeImage(const std::string& bytes)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > maxPixels)
        return {};
    return reader.read();
}

std::string jpegBytes(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 75))
        return {};
    return data.toStdString();
}

} // namespace

std::string FetchCaptchaImage(const CaptchaSource& source, const std::shared_ptr<const CancelSwitch>& cancel)
{
    HttpRequest request;
    request.url = "http://" + source.serviceHost + captchaPath;
    request.cancel = cancel;
    const std::string answer = SendHttpRequest(request);
    if (answer.empty() || answer.size() > maxAnswerBytes || (cancel && cancel->cancelled())) {
        qCDebug(lcOnline).noquote() << "captcha picture: none, or" << answer.size() << "bytes, or cancelled";
        return {};
    }
    const QImage image = decodeImage(answer);
    if (image.isNull()) {
        qCDebug(lcOnline).noquote() << "captcha picture: the answer of" << answer.size() << "bytes holds no picture";
        return {};
    }
    const std::string jpeg = jpegBytes(image);
    CaptchaFiles files;
    if (jpeg.empty() || !files.write(source, answer, jpeg)) {
        qCDebug(lcOnline).noquote() << "captcha picture: not converted or not written to"
                                    << source.temporaryDirectory.c_str();
        return {};
    }
    return jpeg;
}
