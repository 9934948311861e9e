#pragma once

class QDialogButtonBox;

// Makes Tab go through the buttons of `box` in the order the platform shows
// them (Cancel before OK where the desktop puts Cancel on the left), now and
// each time the box is shown. The toolkit's own tab order follows the
// order the buttons were added in, whatever the desktop's button order.
void GUT_KeepTabOrderAsShown(QDialogButtonBox* box);
