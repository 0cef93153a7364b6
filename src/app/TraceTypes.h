#pragma once
#include <span>
#include <string_view>

namespace ld {

// Every type of event the trace carries, in alphabetical order: the runner's --print-trace
// accepts only these, so a misspelt type is caught instead of printing nothing.
std::span<const std::string_view> trace_types();
bool is_trace_type(std::string_view type);

}  // namespace ld
