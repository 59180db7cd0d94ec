#pragma once
// Shared test helpers: temporary data folders, the clock double and the
// message layer's double.
