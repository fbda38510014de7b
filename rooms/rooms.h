#pragma once
// View catalogue, hotspot dispatcher and the interaction tables of every area.
