// The skeleton of a new issue: every section of the table with as many placeholder items as
// it holds (one article in colour, one drawing in code page 437 as an ANSI editor saves it),
// the list of contents, a short README for its authors and a placeholder tune.
#pragma once

#include <vector>

#include "tools/issue/issue_sources.h"

namespace tools {

std::vector<SourceFile> SkeletonIssue();

}  // namespace tools
