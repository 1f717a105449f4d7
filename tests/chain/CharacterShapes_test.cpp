// The chain's characters reach the engine by name and are built well formed, at unit size for the
// renderer to stretch.
#include <gtest/gtest.h>

#include <optional>

#include "platform/shapes.h"
#include "support/mesh_checks.h"

namespace {

TEST(CharacterShapes, EveryCharacterIsRegisteredAndWellFormed) {
  const char* names[] = {"lips", "eyes", "pupils", "lids", "beetle", "heart", "hand"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(lp::IsSizedShape(name)) << "characters are built at unit size and stretched";
    std::optional<lp::MeshData> m = lp::MakeShape(name, {2, 1.5f, 0.5f}, 12);
    ASSERT_TRUE(m.has_value());
    lp::ExpectWellFormed(*m);
  }
}

}  // namespace
