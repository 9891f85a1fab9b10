#pragma once

// The ANSI code page the system's A functions would take.
unsigned systemCodePage();
