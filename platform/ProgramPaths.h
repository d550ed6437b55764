#pragma once

#include <filesystem>
#include <vector>

// The places the program keeps its files, picked once by the composition root.
//
// A portable copy keeps everything in its own directory. An installed copy (the program in
// <prefix>/bin, its engine in <prefix>/lib/langque, as the package lays them out) lives in
// directories that the system's package tools own: it writes nothing there, even when run by root,
// and keeps what it writes for itself in the user's config directory instead.
class ProgramPaths {
public:
    virtual ~ProgramPaths() = default;

    // The directory of the program's file.
    virtual std::filesystem::path programDirectory() const = 0;
    // True for a copy in an installed layout or in one of the system's program directories.
    virtual bool installedCopy() const = 0;
    // The program's own library directories, searched in this order before the system's library path:
    // the program's directory, then the installed layout's <prefix>/lib/langque.
    virtual std::vector<std::filesystem::path> libraryDirectories() const = 0;
    // A directory that exists and can be written, shared with other users: files there are
    // written with FileWriteOptions::sharedDirectory.
    virtual std::filesystem::path temporaryDirectory() const = 0;
    // The user's own settings directory, for when the program's directory cannot be written or is
    // an installed copy's.
    virtual std::filesystem::path userConfigDirectory() const = 0;
    // Where the save dialog opens: the program's directory; an installed copy's user's home.
    virtual std::filesystem::path exportDirectory() const = 0;

    // Where an update's download goes and what it unpacks: the program's directory; for an installed
    // copy the user's config directory.
    std::filesystem::path updateDirectory() const
    {
        return installedCopy() ? userConfigDirectory() : programDirectory();
    }
};
