#pragma once

#include <array>
#include <cstddef>

namespace sift {

/// One whole-number parameter of an analysis, described once so that a parameter window can build
/// everything about it from the description: the number triple (an edit, an up-down bound to it and
/// a trackbar), the defaults button, the settings binding and the "did the parameters change since the
/// last run?" test (the parameters' operator==).
///
/// Params is the parameters struct; the field reads and writes its member through get and set.
/// Ranges: the trackbar goes from min to max; the up-down from upDownMin (usually min) to max. A
/// bound may follow another field of the same struct: minFrom names the field whose value (plus
/// minOffset) is this field's lower bound while the window runs, maxFrom the field whose value is its
/// upper bound (binarization: the upper limit's minimum is the lower limit; groats: the inner level's
/// minimum is the recognition level + 1).
template <typename Params> struct ParamField {
    /// What the value is, in the code's words ("filter", "level", "lower").
    const char* name;
    /// The digits of the controls' object names: "2" stands for E2, UD2 and TB2, which are also the
    /// settings keys E2_Text, UD2_Position and TB2_Position.
    const char* controls;
    int min;
    int max;
    int defaultValue;
    /// Characters the edit takes (3 for 0..255 and for a 0..1000 filter whose edit keeps 3, 4 otherwise).
    int editLength;
    /// Page size of the trackbar.
    int pageStep;
    int Params::*member;
    int upDownMin = min;
    /// Index in the fields() list of the field the lower bound follows, or -1.
    int minFrom = -1;
    int minOffset = 0;
    /// Index in the fields() list of the field the upper bound follows, or -1.
    int maxFrom = -1;

    int get(const Params& params) const { return params.*member; }
    void set(Params& params, int value) const { params.*member = value; }
};

/// The parameters with every field at its default.
template <typename Params> Params defaultParams()
{
    Params params;
    for (const auto& field : Params::fields())
        field.set(params, field.defaultValue);
    return params;
}

/// True when every field lies within its range, the followed bounds included.
template <typename Params> bool withinRanges(const Params& params)
{
    const auto& fields = Params::fields();
    for (const auto& field : fields) {
        const int value = field.get(params);
        int low = field.min;
        int high = field.max;
        if (field.minFrom >= 0)
            low = fields[std::size_t(field.minFrom)].get(params) + field.minOffset;
        if (field.maxFrom >= 0)
            high = fields[std::size_t(field.maxFrom)].get(params);
        if (value < low || value > high)
            return false;
    }
    return true;
}

} // namespace sift
