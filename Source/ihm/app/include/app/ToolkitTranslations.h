// The toolkit's own texts (the buttons of message boxes, the file chooser's
// captions) in the workshop's language: its translations are loaded from the
// toolkit's translation folder when the language is chosen.
#pragma once

// Installs the translations of the language of that index in place of those
// installed before, and makes its locale the default one for the dates and
// names the toolkit shows; a language the toolkit has no translation for
// keeps its English texts. Nothing happens without an application object.
void InstallToolkitTranslations(int languageIndex);
