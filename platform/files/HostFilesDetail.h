// HostFilesDetail.h: what the parts of the host file layer (HostFilesReading.cpp,
// HostFilesWriting.cpp, HostFilesPaths.cpp) share; private to platform/files.
#pragma once

#include <fcntl.h>

#include <string>

struct stat;

namespace host_files::detail {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string FolderOf(const std::string& path);  // "." for a bare name
int OpenFolderOf(const std::string& path);      // -1 with errno
bool IsLinkAt(int folder, const std::string& name);
// The group's bits of `mode` for what was just made (fd) in a folder its group shares.
void ShareWithGroup(int fd, const struct stat& folder, unsigned mode);
void ShareWithGroupIn(int fd, int folder, unsigned mode);

}  // namespace host_files::detail
