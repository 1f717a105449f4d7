// Scratch assets for the fuzz targets.
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/resources.h"

namespace fuzz {

namespace fs = std::filesystem;

const std::string& ScratchAssets() {
  static const std::string root = [] {
    lp::Debug::SetStderrEnabled(false);
    // mkdtemp replaces the X's in this array in place, so it must be writable; from then on
    // pattern holds the real folder path.
    char pattern[] = "/tmp/lipchain_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("mkdtemp");
      std::abort();
    }
    fs::copy(LIPCHAIN_ASSET_DIR, pattern, fs::copy_options::recursive);
    // WriteAsset creates no folders, so the one for inputs that are not shipped assets is made
    // here.
    fs::create_directories(fs::path(pattern) / "fuzz");
    lp::Resources::SetAssetRoot(pattern);
    // The copy goes when the run ends, however many inputs it took.
    static struct Cleanup {
      std::string path;
      ~Cleanup() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which must not happen in
        // a destructor.
        fs::remove_all(path, ec);
      }
    } cleanup{pattern};
    return std::string(pattern);
  }();
  return root;
}

void WriteAsset(std::string_view relativePath, const uint8_t* data, size_t size) {
  const fs::path path = fs::path(ScratchAssets()) / relativePath;
  // Truncating keeps a shorter input from ending in the tail of a longer one.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
