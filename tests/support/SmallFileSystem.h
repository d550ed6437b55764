#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

// A tmpfs of a few KiB mounted on a fresh directory (tests run as root), unmounted and removed
// afterwards: a disk that fills up, or with readOnly() a directory nothing can be written in.
class SmallFileSystem {
public:
    explicit SmallFileSystem(int kib = 64)
    {
        std::string dir = (std::filesystem::temp_directory_path() / "langque-fs-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr)
            return;
        path_ = dir;
        const std::string options = "size=" + std::to_string(kib) + "k,mode=755";
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes up every free block, so the next write runs out of space.
    void fill() const
    {
        std::FILE* out = std::fopen((path_ / "filler").c_str(), "wb");
        if (out == nullptr)
            return;
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {}
        std::fclose(out);
    }
    bool readOnly() const { return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};
