/*
 * Rewrites an all-capitals label word by word and returns other text unchanged.
 */
#include "kit/TextCase.h"

namespace zt
{

juce::String labelCase (const juce::String& text)
{
    if (text.isEmpty() || text != text.toUpperCase())
        return text;

    static const juce::StringArray abbreviations { "lfo", "lp", "hp", "bp", "fx", "daw", "bpm", "adsr" };

    juce::StringArray pieces;
    pieces.addTokens (text.toLowerCase(), " ", {});

    for (auto& piece : pieces)
    {
        // Words starting with a digit stay lower-cased, so "2ND" becomes "2nd". Empty pieces come
        // from repeated spaces and keep the spacing when joined.
        if (piece.isEmpty() || ! juce::CharacterFunctions::isLetter (piece[0]))
            continue;
        piece = abbreviations.contains (piece) ? piece.toUpperCase()
                                               : piece.substring (0, 1).toUpperCase() + piece.substring (1);
    }
    return pieces.joinIntoString (" ");
}

} // namespace zt
