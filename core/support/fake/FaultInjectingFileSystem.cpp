#include "core/support/fake/FaultInjectingFileSystem.h"

namespace tavrilune {

namespace fs = std::filesystem;

void FaultInjectingFileSystem::failCall(const std::string& operation, int n, int errorNumber) {
    std::lock_guard lock(mutex_);
    failures_[operation][calls_[operation] + n] = errorNumber;
}

int FaultInjectingFileSystem::callCount(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    const auto found = calls_.find(operation);
    return found == calls_.end() ? 0 : found->second;
}

void FaultInjectingFileSystem::enter(const std::string& operation, const fs::path& path) {
    std::lock_guard lock(mutex_);
    const int call = ++calls_[operation];
    const auto planned = failures_.find(operation);
    if (planned == failures_.end()) {
        return;
    }
    const auto failure = planned->second.find(call);
    if (failure == planned->second.end()) {
        return;
    }
    const int errorNumber = failure->second;
    planned->second.erase(failure);
    throw FileSystemError(operation, path, errorNumber);
}

void FaultInjectingFileSystem::createDirectories(const fs::path& path, mode_t mode) {
    enter("createDirectories", path);
    inner_.createDirectories(path, mode);
}

void FaultInjectingFileSystem::setMode(const fs::path& path, mode_t mode) {
    enter("setMode", path);
    inner_.setMode(path, mode);
}

std::optional<FileStatus> FaultInjectingFileSystem::status(const fs::path& path) {
    enter("status", path);
    return inner_.status(path);
}

void FaultInjectingFileSystem::copyFile(const fs::path& from, const fs::path& to, mode_t mode) {
    enter("copyFile", to);
    inner_.copyFile(from, to, mode);
}

void FaultInjectingFileSystem::moveNoReplace(const fs::path& from, const fs::path& to) {
    enter("moveNoReplace", from);
    inner_.moveNoReplace(from, to);
}

void FaultInjectingFileSystem::moveReplacing(const fs::path& from, const fs::path& to) {
    enter("moveReplacing", from);
    inner_.moveReplacing(from, to);
}

void FaultInjectingFileSystem::remove(const fs::path& path) {
    enter("remove", path);
    inner_.remove(path);
}

std::string FaultInjectingFileSystem::readFile(const fs::path& path) {
    enter("readFile", path);
    return inner_.readFile(path);
}

void FaultInjectingFileSystem::writeAtomically(const fs::path& path, std::string_view data, mode_t mode) {
    enter("writeAtomically", path);
    inner_.writeAtomically(path, data, mode);
}

void FaultInjectingFileSystem::writeUserFile(const fs::path& path, std::string_view data) {
    enter("writeUserFile", path);
    inner_.writeUserFile(path, data);
}

std::vector<std::string> FaultInjectingFileSystem::listDirectory(const fs::path& path) {
    enter("listDirectory", path);
    return inner_.listDirectory(path);
}

class FaultInjectingFileSystem::FaultInjectingWritableFile final : public WritableFile {
public:
    FaultInjectingWritableFile(FaultInjectingFileSystem& owner, std::unique_ptr<WritableFile> inner, fs::path path)
        : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}

    void write(std::string_view data) override {
        owner_.enter("write", path_);
        inner_->write(data);
    }

    void seek(std::uint64_t offset) override {
        owner_.enter("seek", path_);
        inner_->seek(offset);
    }

    void sync() override {
        owner_.enter("sync", path_);
        inner_->sync();
    }

    void reserve(std::uint64_t offset, std::uint64_t bytes) override {
        owner_.enter("reserve", path_);
        inner_->reserve(offset, bytes);
    }

    void close() override {
        owner_.enter("close", path_);
        inner_->close();
    }

private:
    FaultInjectingFileSystem& owner_;
    std::unique_ptr<WritableFile> inner_;
    fs::path path_;
};

class FaultInjectingFileSystem::FaultInjectingReadableFile final : public ReadableFile {
public:
    FaultInjectingReadableFile(FaultInjectingFileSystem& owner, std::unique_ptr<ReadableFile> inner, fs::path path)
        : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}

    std::optional<std::uint64_t> size() override {
        owner_.enter("size", path_);
        return inner_->size();
    }

    std::size_t read(char* buffer, std::size_t capacity) override {
        owner_.enter("read", path_);
        return inner_->read(buffer, capacity);
    }

    void close() override {
        owner_.enter("close", path_);
        inner_->close();
    }

private:
    FaultInjectingFileSystem& owner_;
    std::unique_ptr<ReadableFile> inner_;
    fs::path path_;
};

std::unique_ptr<ReadableFile> FaultInjectingFileSystem::openForReading(const fs::path& path) {
    enter("openForReading", path);
    return std::make_unique<FaultInjectingReadableFile>(*this, inner_.openForReading(path), path);
}

std::unique_ptr<WritableFile> FaultInjectingFileSystem::createExclusive(const fs::path& path, mode_t mode) {
    enter("createExclusive", path);
    return std::make_unique<FaultInjectingWritableFile>(*this, inner_.createExclusive(path, mode), path);
}

fs::path FaultInjectingFileSystem::canonicalPath(const fs::path& path) {
    enter("canonicalPath", path);
    return inner_.canonicalPath(path);
}

} // namespace tavrilune
