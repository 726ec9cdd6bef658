#pragma once

class TSpeedButton;

// A left click on the real button's centre, as the user gives it.
void Click(TSpeedButton* button);
