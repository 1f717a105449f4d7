// Parsed template files, kept for the next instance of the same template.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace lp {

// The parsed template, or null with the reason in `why` (the caller logs it with its context).
// Failures are not kept, so a fixed file loads on the next try.
std::shared_ptr<const nlohmann::json> LoadTemplateJson(std::string_view name, std::string& why);

}  // namespace lp
