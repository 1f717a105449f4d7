// PNG round trip and the failure paths of decoding and writing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/render/image_io.h"
#include "platform/log.h"

namespace lp::render {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ImageIo, WrittenPngReadsBackIdenticalIncludingAlphaAndRowOrder) {
  // 3x2 with distinct rows and a translucent pixel; odd width catches row-stride slips.
  const std::vector<uint8_t> rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,  255, 0,
                                     10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
  const std::string path = std::string(LIPCHAIN_RENDER_OUT_DIR) + "/roundtrip.png";
  ASSERT_TRUE(WritePng(path, 3, 2, rgba));
  const std::optional<Image> image = LoadPng(ReadFile(path));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba, rgba);
}

TEST(ImageIo, BadBytesAndUnwritablePathsFailCleanly) {
  EXPECT_FALSE(LoadPng(""));
  EXPECT_FALSE(LoadPng("\x89PNG\r\n\x1a\n truncated"));
  Debug::SetStderrEnabled(false);
  LogCapture log;
  EXPECT_FALSE(WritePng("/nonexistent_dir/x.png", 1, 1, {0, 0, 0, 255}));
  EXPECT_FALSE(WritePng(std::string(LIPCHAIN_RENDER_OUT_DIR) + "/short.png", 2, 2, {0, 0, 0, 255}));
  EXPECT_EQ(log.Errors().size(), 2u);
  Debug::SetStderrEnabled(true);
}

}  // namespace
}  // namespace lp::render
