#pragma once

// Heights of the text areas and tops of the buttons for a main window whose outer height
// (frame, title bar and menu bar included) is `outerHeight`. Values are not clamped: a
// small window gets zero or negative values.
struct WindowLayout {
    int memoInHeight;
    int memoOutHeight;
    int buttonJBTop;
    int buttonBJTop;
    int buttonExcTop;
};

WindowLayout ComputeWindowLayout(int outerHeight);
