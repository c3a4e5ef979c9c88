#pragma once

#include <cstdint>
#include <vector>

// Which text areas an undo or a redo takes back. Each area keeps its own undo history (the
// text area's own); this mirrors the shape of both histories and marks the steps that the
// window's replacements made, so that a swap, one step in each area, is undone and redone
// in both at once, and a key pressed on a button reaches the area the last replacement
// changed. Plain C++: it only follows what it is told.
class LinkedUndo {
public:
    enum class Area : std::uint8_t { In, Out };
    // A set of areas.
    struct Areas {
        bool in = false;
        bool out = false;
        bool empty() const { return !in && !out; }
        bool operator==(const Areas&) const = default;
    };
    // Where the key was pressed: one of the areas, or anywhere else in the window.
    enum class Focus : std::uint8_t { In, Out, Elsewhere };
    using Replacement = std::uint64_t;  // 0: the user's own editing

    // A replacement starts: the steps it adds share its number.
    Replacement NewReplacement() { return ++lastNumber_; }

    // A new step on top of `area`'s history; what could be redone there is gone.
    void Added(Area area, Replacement replacement);
    void Undone(Area area);
    void Redone(Area area);

    // The areas an undo (a redo) asked for at `focus` takes back (brings again).
    Areas UndoTargets(Focus focus) const;
    Areas RedoTargets(Focus focus) const;

private:
    struct History {
        std::vector<Replacement> steps;
        std::size_t done = 0;  // steps[0, done) can be undone, the rest redone
    };
    // The step an undo (redo) in `area` would take; nullptr when there is none.
    const Replacement* nextStep(Area area, bool undo) const;
    Areas targets(Focus focus, bool undo) const;

    History histories_[2];
    Replacement lastNumber_ = 0;
    Replacement lastReplacement_ = 0;  // the last replacement that changed an area
    Areas lastReplaced_;               // and the areas it changed
};
