#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/support/Date.h"
#include "core/support/FileSystem.h"

// Keeps the managed folders ("Images" and "QRCodes" of the support folder) safe and
// tidy: image files are written owner-only into a folder that has been looked at first,
// folders and referenced files get their owner-only modes back, and stale files that no
// record references and whose names show the program made them are removed. No state;
// passes may overlap with each other and with writes.
namespace tavrilune::ManagedStorageMaintenance {

// A file younger than this survives a sweep even when nothing references it yet: an
// ingestion may have written it and not yet stored its record.
inline constexpr double staleAge = 86'400;

// The managed folder is not a plain folder of its own (a symbolic link, or a file).
class ManagedStorageError : public std::runtime_error {
public:
    enum class Case { unsafeDirectory };

    static ManagedStorageError unsafeDirectory() { return ManagedStorageError(Case::unsafeDirectory); }

    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

    friend bool operator==(const ManagedStorageError& a, const ManagedStorageError& b) { return a.case_ == b.case_; }

private:
    explicit ManagedStorageError(Case errorCase);

    Case case_;
};

// Writes `data` atomically as the file `fileName` (its folder part ignored) in
// `directory`, created 0700 when missing, and returns the file's absolute path. A
// regular file of that name that holds exactly these bytes already is not written
// again. A new file that could not be completed is removed; a file that was there
// before stays.
std::string writeImageData(FileSystem& fileSystem, const std::vector<std::uint8_t>& data, const std::string& fileName,
                           const std::filesystem::path& directory);

// One pass over both folders: secures each folder that is a plain folder, the files the
// referenced (absolute) paths name inside it and their ".pasteboard" companions, and,
// with `removeOrphans`, removes unreferenced generated files at least `staleAge` old at
// `now`. Reports nothing; every error skips one folder or one file.
void run(FileSystem& fileSystem, const std::filesystem::path& imagesDirectory,
         const std::filesystem::path& qrCodesDirectory, const std::set<std::string>& referencedImagePaths,
         const std::set<std::string>& referencedQRCodePaths, bool removeOrphans, Date now);

// Removes the scratch files that an atomic write of a managed file leaves when the
// program is killed before its rename ("<generated name>.tmp-<suffix>"), in both folders
// where they are plain folders, and returns their paths. Only files last written before
// `writtenBefore` go: pass the moment the program started, so that a write of this run
// is never cut short. A recording's temporary files live elsewhere and are not touched:
// after a kill they may be its only copy.
std::vector<std::filesystem::path> removeScratchFiles(FileSystem& fileSystem,
                                                      const std::filesystem::path& imagesDirectory,
                                                      const std::filesystem::path& qrCodesDirectory,
                                                      Date writtenBefore);

// Whether `name` is a scratch file of an atomic write of the managed file `isGeneratedName`
// accepts.
bool isScratchName(const std::string& name, const std::function<bool(const std::string&)>& isGeneratedName);

// A name ingestion gives image files: 64 lower-case hexadecimal digits, optionally
// ".source", then an extension, optionally ".pasteboard".
bool isGeneratedImageName(const std::string& name);
// A UUID followed by ".png" in either case.
bool isGeneratedQRCodeName(const std::string& name);

} // namespace tavrilune::ManagedStorageMaintenance
