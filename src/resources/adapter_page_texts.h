// Captions of the protocol adapter page in each layout language, and the
// controls each layout creates hidden. Every layout language has a layout of its
// own; Traditional Chinese stands for Taiwan, Hong Kong and Macao alike.
//
// Control IDs: 1007 to 1012 the protocol radio buttons (protocol index 0 to 5),
// 1013 save, 1026 the interface list, 1064/1069/1070/1071 the Wi-Fi network
// name, password, encryption type and connect button, 1002/1078/1079 the
// application package path, chooser and upload button. For edit boxes and lists
// the text is the caption of the label beside them.
#pragma once

#include "resources/page_texts.h"

extern const ControlText AdapterPageTexts[15];
extern const ControlVisibility AdapterPageHiddenControls[12];

// Group boxes; their widgets are named "group.<key>".
inline constexpr const char* kAdapterProtocolGroup = "protocol";    // 1007 to 1012
inline constexpr const char* kAdapterInterfaceGroup = "interface";  // 1026
inline constexpr const char* kAdapterWifiGroup = "wifi";            // 1064, 1069, 1070, 1071

extern const LayoutText AdapterProtocolGroupTitle;
extern const LayoutText AdapterInterfaceGroupTitle;
extern const LayoutText AdapterWifiGroupTitle;
// The Japanese layout leaves out the interface group, the Simplified Chinese one
// the Wi-Fi group, each with everything in it.
extern const bool AdapterInterfaceGroupHidden[kLayoutLanguageCount];
extern const bool AdapterWifiGroupHidden[kLayoutLanguageCount];

// The lines logged for a Wi-Fi field the script cannot take (nothing is sent):
// the network name, the encryption type, the password.
extern const LayoutText WifiNetworkNameTooLongLine;
extern const LayoutText WifiEncryptionTypeTooLongLine;
extern const LayoutText WifiPasswordTooLongLine;
