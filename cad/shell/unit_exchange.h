// Data exchange of dialog controls that hold lengths, angles and percentages, in the program's
// units. Shown texts carry the unit; typed texts may leave it out. A text that is no number
// shows the program's warning, keeps the member's old value and fails the exchange, so the
// dialog stays open with the focus on that control. Disabled controls are not read.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class CDataExchange;

// A length in metres (an area or volume when LengthPower is 2 or 3) in the current linear unit.
void DDX_UnitLength(CDataExchange* pDX, int id, double& metres);
// An angle in radians in the record g_pCurrentAngleUnit points at, measured from its zero
// direction.
void DDX_UnitAngle(CDataExchange* pDX, int id, double& radians);
// A percentage shown as "12.5 %".
void DDX_Percent(CDataExchange* pDX, int id, double& value);
// A whole percentage shown as "12 %"; read as the leading whole number of the text, 0 when none.
void DDX_PercentInt(CDataExchange* pDX, int id, int32_t& value);
// While reading: a value below minimum shows "... maggiore o uguale a <minimum>." and fails.
void DDV_MinDouble(CDataExchange* pDX, double value, double minimum);

// The line a refusal adds when a decimal comma is what makes the typed text no number: the text
// with its commas as points, when reads takes it. Empty when the comma is not the reason.
QString DecimalPointNote(const QString& typed, const std::function<bool(const QString&)>& reads);
// The program's box for a typed text that is no plain number (messageId), with the decimal comma
// named when it is the reason.
void ShowNumberRefusal(int32_t messageId, const QString& typed);
