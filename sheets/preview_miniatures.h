// Plugs the sheets' miniature drawings into the download window's preview pane: pictures, the two
// halves of a stick drawing, idiom texts and the eight exercise-book rulings. Called once at start-up.
#pragma once

class ZtResLib;

// library: where the pictures are read from (the program's when null).
void InstallPreviewMiniatures(ZtResLib* library = nullptr);
