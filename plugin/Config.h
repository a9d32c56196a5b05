#pragma once
// The plug-in's fixed configuration: names, codes, version, channel layouts
// and editor size. The constructor's configuration record, the host
// description and the editor all take their values from here.
#include "IPlugConstants.h"
#include "Params.h"

inline constexpr int PLUG_NUM_PARAMS = kNumParams;
inline constexpr int PLUG_NUM_PRESETS = 1;
inline constexpr const char* PLUG_CHANNEL_IO = "1-1 1.1-1 1.2-1 1.2-2 2.1-1 2.1-2 2-2 2.2-2";
inline constexpr const char* PLUG_NAME = "VARNEL";
inline constexpr const char* PLUG_PRODUCT_NAME = "VARNEL";
inline constexpr const char* PLUG_MFR = "Tarnwick";
/** 1.1.0: major in bits 16 and up, minor in 8 to 15, patch in 0 to 7. */
inline constexpr int PLUG_VERSION_HEX = 0x00010100;
inline constexpr int PLUG_UNIQUE_ID = iplug::FourCC("VRL1");
inline constexpr int PLUG_MFR_ID = iplug::FourCC("Tnwk");
inline constexpr int PLUG_LATENCY = 0;
inline constexpr bool PLUG_DOES_MIDI_IN = false;
inline constexpr bool PLUG_DOES_MIDI_OUT = false;
inline constexpr bool PLUG_DOES_MPE = false;
inline constexpr bool PLUG_DOES_STATE_CHUNKS = true;
/** 0: an audio effect. */
inline constexpr int PLUG_TYPE = 0;
inline constexpr bool PLUG_HAS_UI = true;
inline constexpr int PLUG_WIDTH = 998;
inline constexpr int PLUG_HEIGHT = 386;
inline constexpr int PLUG_MIN_WIDTH = 499;
inline constexpr int PLUG_MAX_WIDTH = 1996;
inline constexpr int PLUG_MIN_HEIGHT = 193;
inline constexpr int PLUG_MAX_HEIGHT = 772;
inline constexpr bool PLUG_HOST_RESIZE = false;
inline constexpr int PLUG_FPS = 60;
inline constexpr float PLUG_SCALE = 1.f;
inline constexpr const char* BUNDLE_ID = "com.tarnwick.VARNEL";
/** Sub-folder of the user's Music folder that holds shared resources. */
inline constexpr const char* SHARED_RESOURCES_SUBPATH = "VARNEL";

// Host description.
/** The effect's names, one per line: long name, then short name. */
inline constexpr const char* AAX_PLUG_NAME_STR = "VARNEL\nVRL1";
inline constexpr int AAX_PLUG_CATEGORY = 2;
inline constexpr const char* AAX_PLUG_MFR_STR = "Tarnwick";
inline constexpr const char* AAX_MIDI_NODE_NAME = "VARNEL Midi";
/** Native and AudioSuite type identifiers, by described configuration (mono, stereo). */
inline constexpr int AAX_TYPE_IDS[2] = {iplug::FourCC("IEF1"), iplug::FourCC("IEF2")};
inline constexpr int AAX_TYPE_IDS_AUDIOSUITE[2] = {iplug::FourCC("IEA1"), iplug::FourCC("IEA2")};
