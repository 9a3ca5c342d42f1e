// progression_chart: plays the game headless with the bot for some days and charts how the
// player got on (tools/progression/lib/ProgressionTool.h has the options and the files).
#include "tools/progression/lib/ProgressionTool.h"

#include <iostream>

int main(int argc, char** argv) {
  tools::progression::ToolOptions o;
  std::string error;
  if (!tools::progression::ParseToolOptions({argv + 1, argv + argc}, o, error)) {
    std::cerr << "progression_chart: " << error << "\n" << tools::progression::ToolUsage();
    return 2;
  }
  return tools::progression::RunTool(o, std::cerr);
}
