#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// Where a file's name reaches the operating system. Names are UTF-8 throughout the tool;
// Windows gets them as UTF-16, so a name beyond ASCII opens the same file everywhere. The
// problems say why a file cannot be used, in the system's own words, for the line under a
// message: "cannot open a.hex: No such file or directory". Nothing is changed by asking.
//
// Where the tool writes a file, "-" is standard output, a symbolic link writes the file it
// names (the link stays), and a device, a pipe or one of the program's own descriptors
// (/dev/stdout, /dev/fd/1) is written in place as a stream: nothing the tool writes ever
// replaces a link or a device node.
class FileAccess {
 public:
  static constexpr const char* kStandardOutput = "-";

  // Where bytes written under a name end up.
  struct Destination {
    enum class Kind {
      File,     // a regular file, new or replaced whole: path
      Stream,   // written in place: the descriptor when it is >= 0, otherwise path opened
      Refused,  // nothing can be written there: error
    };
    Kind kind = Kind::Refused;
    // File: the regular file itself, the links that lead to it followed (each relative to
    // its own folder); it need not exist yet. Stream: what to open.
    std::string path;
    // Stream: a descriptor the program holds (standard output for "-", N for /dev/fd/N),
    // written through a copy of it; -1 when path is opened instead.
    int descriptor = -1;
    // Stream: opened for appending (another process's descriptor, which may be a file that
    // others write as well).
    bool append = false;
    int error = 0;
  };
  static Destination DestinationOf(const std::string& path);

  // Empty when path names a file that can be read; otherwise "cannot open PATH: REASON".
  // A directory is refused here: read as a file it would look empty.
  static std::string ReadProblem(const std::string& path);
  // Empty when path can be written as SaveFile writes it; otherwise
  // "cannot create PATH: REASON". An existing file is left as it is, and a pipe is not
  // opened (its reader would see the end of its data).
  static std::string WriteProblem(const std::string& path);
  // "cannot VERB PATH: " and the system's text for the error number; "-" is named
  // "standard output".
  static std::string Describe(const char* verb, const std::string& path, int error);
  // How a name is shown in a message: "-" is "standard output".
  static std::string Shown(const std::string& path);
  // True when writing path writes the file or pipe that stream writes, so that a command
  // can keep its own words out of the data it sends there.
  static bool SameAs(const std::string& path, FILE* stream);

  // std::fopen for a UTF-8 name; errno says why on failure.
  static FILE* Open(const std::string& path, const char* mode);
  // A file written as it goes (a trace, a log), "w" or "a": as Open, except that "-" and the
  // program's own descriptors are written where they point rather than opened again (which
  // would empty a file that standard output appends to). Null with errno on failure. The
  // caller closes it.
  static FILE* OpenOutput(const std::string& path, const char* mode);
  // The path std::filesystem and the file streams take for a UTF-8 name.
  static std::filesystem::path PathOf(const std::string& path);
  // A path from std::filesystem back to UTF-8.
  static std::string NameOf(const std::filesystem::path& path);
  static bool IsDirectory(const std::string& path);
  // A name beside path (in its folder) that no other call or process uses, for a file that
  // replaces path once written.
  static std::string NameBeside(const std::string& path);

 private:
  // The platform's part of OpenOutput: a stream on a copy of one of the program's
  // descriptors, after what the program's own stream for it holds.
  static FILE* CopyOf(int descriptor, const char* mode);
};
