// The section menu: the highlighted item with up to three neighbours above and below it,
// and its description near the bottom of the 28-row screen.
#pragma once

namespace shell {

// Runs the menu from item 1 until Enter or Esc; leaves SelectedItem and LastKey.
void SectionMenu();

}  // namespace shell
