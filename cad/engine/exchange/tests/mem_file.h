// An anonymous in-memory file that an exchange context reads or writes, for the exchange tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace gif_test {

class MemFile {
  public:
    MemFile() : fd_(memfd_create("gif", 0)) {}
    explicit MemFile(const std::string& bytes) : MemFile() {
        EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::lseek(fd_, 0, SEEK_SET);
    }
    ~MemFile() { ::close(fd_); }
    int fd() const { return fd_; }
    std::string Contents() const {
        std::string s(static_cast<size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
        EXPECT_EQ(::pread(fd_, s.data(), s.size(), 0), static_cast<ssize_t>(s.size()));
        return s;
    }

  private:
    int fd_;
};

} // namespace gif_test
