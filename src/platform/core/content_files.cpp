/*
 * Reads whole files under a size limit and checks that paths stay inside a folder. readContentFile
 * opens first and then examines the open descriptor, so the type and size belong to the very file
 * being read. confinedPath resolves links and dots before it compares paths. ContentRootScope sets
 * a thread-local root around a load, and confinedBeside picks it up for files that an asset names.
 */
#include "platform/core/content_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/safe_text.h"

namespace somnia {

namespace fs = std::filesystem;

namespace {

std::string named(const fs::path& file) { return printable(file.string()); }

[[noreturn]] void refuse(const fs::path& file, const std::string& reason) {
  throw ContentFileError(named(file) + ": " + reason, reason);
}

const char* typeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Uses a unit only when it divides exactly: 65536 gives "64 KiB", but 1536 gives "1536 bytes".
std::string sizeText(std::uintmax_t bytes) {
  if (bytes >= file_kinds::kMiB && bytes % file_kinds::kMiB == 0) return std::to_string(bytes / file_kinds::kMiB) + " MiB";
  if (bytes >= file_kinds::kKiB && bytes % file_kinds::kKiB == 0) return std::to_string(bytes / file_kinds::kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string withArticle(const char* kind) {
  const char first = kind[0];
  const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
  return std::string(vowel ? "an " : "a ") + kind;
}

// atLeast is for a file that outgrew the limit during reading, when its full size is not known.
[[noreturn]] void tooLarge(const fs::path& file, const FileKind& kind, std::uintmax_t size, bool atLeast) {
  refuse(file, withArticle(kind.name) + " file may hold at most " + sizeText(kind.maxBytes) + ", this one has " +
                   (atLeast ? "more" : std::to_string(size) + " bytes"));
}

struct Descriptor {
  int fd;
  // Runs on every way out, including the throws from refuse; a failed open leaves a negative fd,
  // which is skipped.
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Compares whole path elements, so "/data/content2" is not inside "/data/content", as a plain text
// prefix would suggest. The root counts as inside itself.
bool inside(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin(), c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (c == candidate.end() || *r != *c) return false;
  }
  return true;
}

thread_local fs::path contentRoot;

}  // namespace

std::string readContentFile(const fs::path& file, const FileKind& kind) {
  // Non-blocking, so that opening a pipe does not wait for a writer; the type is checked on the open file.
  Descriptor d{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (d.fd < 0) {
    // Copied at once, because building the message may change errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) refuse(file, "cannot open the file: no such file");
    refuse(file, std::string("cannot open the file: ") + std::strerror(error));
  }
  struct stat info {};
  if (::fstat(d.fd, &info) != 0) refuse(file, std::string("cannot read the file: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) refuse(file, std::string("is ") + typeName(info.st_mode) + ", not " + withArticle(kind.name) + " file");
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > kind.maxBytes) tooLarge(file, kind, size, false);
  std::string bytes;
  bytes.resize(static_cast<size_t>(size) + 1);  // one more byte shows a file that grew meanwhile
  size_t have = 0;
  // A 10-byte file fills 10 of the 11 bytes, and the next read returns 0 and ends the loop.
  for (;;) {
    if (have == bytes.size()) {
      if (have > kind.maxBytes) tooLarge(file, kind, have, true);
      // Grows by at least one byte, so read is not asked for zero bytes, and stops one byte past
      // the limit, which is enough to prove the file too large.
      bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, kind.maxBytes + 1));
    }
    const ssize_t got = ::read(d.fd, bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      // A signal interrupted the read before any data came; try again.
      if (errno == EINTR) continue;
      refuse(file, std::string("cannot read the file: ") + std::strerror(errno));
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  if (have > kind.maxBytes) tooLarge(file, kind, have, true);
  bytes.resize(have);
  return bytes;
}

fs::path confinedPath(const fs::path& root, const fs::path& path, std::string_view written) {
  std::error_code error;
  const fs::path base = fs::weakly_canonical(root.empty() ? fs::current_path(error) : root, error);
  if (error) throw ContentFileError("the content folder " + named(root) + " cannot be read: " + error.message());
  const fs::path joined = path.is_absolute() ? path : base / path;
  // Resolves links in the part that exists and keeps the rest as names, so a missing file still
  // gets a path to check.
  fs::path full = fs::weakly_canonical(joined, error);
  if (error) full = joined.lexically_normal();  // unresolvable (too long, say): it cannot be opened either
  if (!inside(base, full))
    throw ContentFileError("the path \"" + printable(written) + "\" leads outside the content folder (to " + named(full) + ")");
  return full;
}

const fs::path& currentContentRoot() { return contentRoot; }

// The old root is saved before the new one replaces it, so nested scopes restore each other in
// reverse order. A scope must end on the thread that began it.
ContentRootScope::ContentRootScope(fs::path root) : previous_(std::move(contentRoot)) { contentRoot = std::move(root); }
ContentRootScope::~ContentRootScope() { contentRoot = std::move(previous_); }

fs::path confinedBeside(const fs::path& fromFile, const fs::path& relative, std::string_view written) {
  const fs::path folder = fromFile.parent_path();
  const fs::path& root = contentRoot.empty() ? folder : contentRoot;
  // The folder is made absolute because confinedPath would join a relative path to the root
  // instead of to the naming file's folder.
  return confinedPath(root, fs::absolute(folder) / relative, written);
}

}  // namespace somnia
