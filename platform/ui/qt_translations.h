// Qt's own texts (standard buttons such as OK and Cancel, the print and file dialogs) in Chinese,
// like the rest of the program, whatever the user's locale.
#pragma once

// Loads Qt's Chinese translations into the application; false when they are not installed.
bool InstallQtTranslations();
