#include "online/CaptchaImage.h"

#include "net/HttpRequest.h"
#include "net/RandomText.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

constexpr const char* captchaPath = "/softapi/index.php/api/V/v";
// A captcha is a few kilobytes; anything much larger is not one.
constexpr size_t maxAnswerBytes = 4 * 1024 * 1024;
constexpr qint64 maxPixels = 4096LL * 4096LL;
constexpr int nameAttempts = 32;

// A file this function created and removes again.
class OwnFile {
public:
    // Creates the file exclusively: fails when anything, a link included, is there already.
    static std::optional<OwnFile> create(const std::filesystem::path& path)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::nullopt;
        return OwnFile(path, fd);
    }
    OwnFile(OwnFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
    OwnFile& operator=(OwnFile&&) = delete;
    ~OwnFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(path_.c_str());
        }
    }

    bool write(const std::string& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    std::string readAll() const
    {
        std::string bytes;
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            return bytes;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return bytes;
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    OwnFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_;
};

struct CaptchaFiles {
    OwnFile bmp;
    OwnFile jpg;
};

std::optional<CaptchaFiles> createCaptchaFiles(const CaptchaSource& source)
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const std::string name = source.randomName ? source.randomName() : RandomText();
        const std::filesystem::path base = source.temporaryDirectory / ("imgcode_" + name);
        std::optional<OwnFile> bmp = OwnFile::create(base.string() + ".bmp");
        if (!bmp) {
            if (errno == EEXIST || errno == ELOOP)
                continue;
            return std::nullopt;
        }
        std::optional<OwnFile> jpg = OwnFile::create(base.string() + ".jpg");
        if (!jpg) {
            if (errno == EEXIST || errno == ELOOP)
                continue;
            return std::nullopt;
        }
        return CaptchaFiles{std::move(*bmp), std::move(*jpg)};
    }
    return std::nullopt;
}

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

std::string FetchCaptchaImage(const CaptchaSource& source)
{
    HttpRequest request;
    request.url = "http://" + source.serviceHost + captchaPath;
    const std::string answer = SendHttpRequest(request);
    if (answer.empty() || answer.size() > maxAnswerBytes)
        return {};
    std::optional<CaptchaFiles> files = createCaptchaFiles(source);
    if (!files || !files->bmp.write(answer))
        return {};
    const QImage image = decodeImage(files->bmp.readAll());
    if (image.isNull())
        return {};
    if (!files->jpg.write(jpegBytes(image)))
        return {};
    return files->jpg.readAll();
}
