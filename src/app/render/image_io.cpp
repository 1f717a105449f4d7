// PNG decoding and encoding through stb_image and stb_image_write.
#include "app/render/image_io.h"

#include "app/render/stb_headers.h"
#include "platform/log.h"

namespace lp::render {

// Converts between encoded image bytes and tightly packed RGBA through the stb libraries. LoadPng
// asks for four channels whatever the source has and copies the pixels into a vector before
// freeing stb's buffer; WritePng checks the vector against the given size before stb reads it.
std::optional<Image> LoadPng(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  int w = 0;
  int h = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return image;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // A negative size makes the product above meaningless, but the sign tests come first and refuse
  // it. A vector longer than needed is accepted.
  if (width <= 0 || height <= 0 || rgba.size() < expected) {
    Debug::LogError("png '" + path + "': no pixels to write");
    return false;
  }
  if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    Debug::LogError("png '" + path + "': cannot write the file");
    return false;
  }
  return true;
}

}  // namespace lp::render
