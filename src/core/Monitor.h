#pragma once
// The monitor's two loops and the session commands of the tray menu. The
// hidden main window's timers and menu only call these: the session tick
// every 500 ms, the connection poll every 2000 ms.

// Opens, prices and closes sessions as the line and the tariff say, hangs
// up an idle line or a dial-up nobody is logged in for, starts the session's
// programs on a full connection and corrects the clock once per session.
// Turns the main window's tick timer off while it runs (on again while its
// message boxes are open, so ticks run nested inside them) and always on
// again when it ends. An error it does not expect is reported once, not on
// every tick while it lasts.
void SessionTick();

// Held while a box is open that may have been shown from inside a session
// tick (which keeps its timer off while it runs, so that no tick starts in
// the middle of another): the timer runs for as long as the box is open, so
// ticks run nested inside the box's loop and the session goes on being
// timed, priced and recorded behind it; it is off again when the box
// closes. Outside a tick, or with the timer already on, it changes nothing.
class TickBehindBox {
public:
    TickBehindBox();
    ~TickBehindBox();
    TickBehindBox(const TickBehindBox&) = delete;
    TickBehindBox& operator=(const TickBehindBox&) = delete;

private:
    bool m_resumed = false;
};

// Reads the line into RasOnline, RasConnected and RasDialing and, while a
// session is open, samples the transfer counters.
void ConnectionPoll();

// Nothing for the tick or the poll to do until the line changes or the user
// acts: no session (nor one opened by hand), no connection at any stage, no
// hang-up waiting to be seen through, no session program left to collect and
// no account window (its status bar shows the time at every tick), and no
// session record waiting for the store to accept writes. A tick in
// this state only tests flags that the poll or a user command must change
// first, so the main window may suspend its timers while it lasts, provided
// the poll runs whenever the line changes and WakeTimers is called by
// whatever else ends it.
bool MonitorIdle();

// The tray menu and the account window both run these two; each caller
// records its own handler's name first.
// "Open Session.": a session opened by hand, which the tick neither opens
// nor closes by itself.
void OpenSessionByHand();
// "Close Session": closes the open session; while the line is still up this
// also turns automatic online detection off, so the session does not open
// again at once, and says so.
void CloseSessionByHand();

// Turns automatic online detection on or off and ticks the menu items that
// show it.
void ToggleOnlineDetection();
// Marks both "Automatic Online Detection" items (the tray menu's and the
// account window's) as OnlineDetection is: opening and closing a session
// leave detection as it was, and its mark with it.
void ShowOnlineDetectionMark();
