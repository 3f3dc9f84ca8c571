// The keyboard on the host: the toolkit's key events and the raw events of the keys
// it does not report reach the key handling (keyboard.h) in neutral terms.
#pragma once

// Once the window exists (window thread, with its drawing context current): from
// then on the window's key events arrive at character_key_event, special_key_event
// and recovered_key_event.
void host_keyboard_attach();
