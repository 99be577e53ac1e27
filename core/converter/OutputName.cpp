#include "converter/OutputName.h"

namespace strander {

std::string OutputName(std::string_view inputName) {
  const std::string_view searched = inputName.substr(0, kDotSearchLength);
  const std::size_t dot = searched.find('.');
  std::string fallback = std::string(inputName) + ".txt";  // longer, so never the input
  if (dot == std::string_view::npos) return fallback;

  const std::string_view stem = inputName.substr(0, dot + 1);
  const std::string_view after = inputName.substr(dot + 1);
  std::string name;
  if (after.size() == 2) {
    name.append(stem).append("txt");  // one longer than the input
  } else if (after.size() >= 4) {
    name.append(stem).append("txt").push_back(after[2]);
    name.append(after.substr(4));
    // Same length as the input: equal exactly when the input's dot is followed by "txtt".
    if (name == inputName) return fallback;
  } else {
    return fallback;
  }
  return name;
}

}  // namespace strander
