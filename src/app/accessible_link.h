#pragma once

class QLabel;

// Shows `label`, which opens something when clicked, to assistive technology as a link:
// its role, and a press action that clicks it as the mouse does.
void MakeAccessibleLink(QLabel* label);
