#pragma once
// The message catalogue: how a message number becomes a text.
//
// A text is named by a catalogue name, a set and a number within the set. The system's own
// texts lie in catalogue "qrzmsg.txt", set 5010; message numbers below 1000 are in set 5010
// (mapMsgNumber). Each language has one message library, qvservice_<ll_TT> (the file
// libqvservice_<ll_TT>.so, found as platform/msglib/MessageLibrary.h says), whose text ids are
// the numbers within set 5010. The language table chooses the library by locale identifier:
// en_US (3), de_DE (2), es_ES (4), fr_FR (5), it_IT (20), Ja_JP (6); any other identifier reads
// English. When the library of a language other than English is not installed, the English
// library is read instead; any other failure to load a library gives an empty text.
//
// The catalogue "klymsg" is the back end's own message library (libklymsg.so, in the same
// folders), whose text ids are (set - 420) * 1000 + number and whose insert notation
// ("%1!s!") is converted on reading (fixupKLYMessage).
//
// The lookup never fails loudly: a catalogue or set without a row, a missing library or a
// number without a text gives an empty text. A text is at most MESSAGE_TEXT_MAX_BYTES bytes.
//
// Libraries are loaded on first use and stay loaded for the life of the process; a library
// that is missing is looked for again at the next lookup. Texts are not cached.
//
// Thread-safety: any thread may look texts up at any time.

#include "common/QvLocale.h"
#include "common/Str.h"

namespace qv {

// The catalogue name of the back end's message library.
inline constexpr const char *KLYDLL_NAME = "klymsg";
// The longest text read; a longer one is cut (never inside a character).
inline constexpr int MESSAGE_TEXT_MAX_BYTES = 4999;

// Splits MESSAGE into its number within the set (message mod 1000) and its set (5010 to 5014
// for message / 1000 of 0 to 4, else 0). Always 1.
int mapMsgNumber(unsigned long message, unsigned long &number, unsigned long &set);

// The text of a back-end message in the system's insert notation: a '%', one digit and a text
// between '!' marks ("%1!s!") becomes "%1$s"; everything else is copied.
Str fixupKLYMessage(const char *text);

// The reader of one catalogue text. Holds nothing.
class NTMessageCatalog {
  public:
    NTMessageCatalog() = default;
    ~NTMessageCatalog() = default;

    // The stored text of NUMBER in SET of CATALOGUE in the language of LOCALE, or an empty text.
    Str getMessageString(const Str &catalogue, ThinLocale::LOCALE_ID locale, unsigned long set,
                         unsigned long number) const;
};

} // namespace qv
