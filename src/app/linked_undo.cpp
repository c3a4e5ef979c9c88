/*
 * Keeps, for each area, the replacement number of every step and how many steps are done, and
 * compares the two areas' next steps to decide where an undo or redo goes. The queries change
 * nothing: the caller acts on the areas named, then reports it through Undone or Redone. Reports
 * have to match what the areas really did, or the mirror no longer fits their histories.
 */
#include "linked_undo.h"

namespace {

LinkedUndo::Areas Only(LinkedUndo::Area area) {
    return area == LinkedUndo::Area::In ? LinkedUndo::Areas{true, false} : LinkedUndo::Areas{false, true};
}

LinkedUndo::Area Other(LinkedUndo::Area area) {
    return area == LinkedUndo::Area::In ? LinkedUndo::Area::Out : LinkedUndo::Area::In;
}

}  // namespace

void LinkedUndo::Added(Area area, Replacement replacement) {
    History& history = histories_[int(area)];
    // Drops what could be redone: steps {0, 5, 0} with one done become {0, 7} when step 7 is
    // added.
    history.steps.resize(history.done);
    history.steps.push_back(replacement);
    history.done = history.steps.size();
    if (replacement == 0) return;
    // A new number starts the set of areas afresh; the same number again adds the second area, as
    // a swap does.
    if (replacement != lastReplacement_) {
        lastReplacement_ = replacement;
        lastReplaced_ = {};
    }
    (area == Area::In ? lastReplaced_.in : lastReplaced_.out) = true;
}

void LinkedUndo::Undone(Area area) {
    History& history = histories_[int(area)];
    if (history.done > 0) --history.done;
}

void LinkedUndo::Redone(Area area) {
    History& history = histories_[int(area)];
    if (history.done < history.steps.size()) ++history.done;
}

const LinkedUndo::Replacement* LinkedUndo::nextStep(Area area, bool undo) const {
    const History& history = histories_[int(area)];
    // The pointer reaches into the vector, so it holds only until the next Added.
    if (undo) return history.done > 0 ? &history.steps[history.done - 1] : nullptr;
    return history.done < history.steps.size() ? &history.steps[history.done] : nullptr;
}

LinkedUndo::Areas LinkedUndo::targets(Focus focus, bool undo) const {
    Area area = Area::In;
    if (focus == Focus::Out) {
        area = Area::Out;
    } else if (focus == Focus::Elsewhere) {
        if (lastReplaced_.empty()) return {};
        // Of the areas the last replacement changed, the one where its step is next.
        area = lastReplaced_.in ? Area::In : Area::Out;
        const Replacement* step = nextStep(area, undo);
        // If the user typed in the upper area after a swap, its next undo is a 0, so the lower
        // area, where the swap's step is still next, is taken instead.
        if (lastReplaced_.in && lastReplaced_.out && !(step && *step == lastReplacement_)) area = Area::Out;
    }
    const Replacement* step = nextStep(area, undo);
    if (!step) return {};
    Areas areas = Only(area);
    // A step that both areas took in one replacement goes only while it is next in both.
    const Replacement* other = nextStep(Other(area), undo);
    // Steps numbered 0 are the user's own and unrelated, so equal zeros do not link. After swap 3,
    // both areas have 3 next and go together; after typing in one, an undo there takes back the
    // typing alone.
    if (*step != 0 && other && *other == *step) areas = {true, true};
    return areas;
}

LinkedUndo::Areas LinkedUndo::UndoTargets(Focus focus) const { return targets(focus, true); }
LinkedUndo::Areas LinkedUndo::RedoTargets(Focus focus) const { return targets(focus, false); }
