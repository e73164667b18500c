#pragma once
// What a screen reader gets of the controls beyond what Qt gives them by itself.

namespace zmowy {

/// A drop-down list (not editable) with an accessible name set is read by that name (its caption), its
/// present choice as its value; on Linux Qt would name it after the choice. A list without a name is still
/// named by its choice. Installed once, before the first list is made.
void ZainstalujDostepnePolaWyboru();

} // namespace zmowy
