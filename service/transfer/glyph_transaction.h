// Glyph coordinates fetched as a transaction: the page loader's six-character steps run on the
// manager's row threads with the download window showing their progress.
#pragma once

// Makes FetchGlyphCoords run its steps through the transaction manager from now on.
void InstallGlyphTransactionRunner();
