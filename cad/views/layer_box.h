// The layer box of the drawing toolbar: a drop-down list of the active module's layers (control
// 32909). When its list closes on a layer, the active module window makes that layer current.
#pragma once

#include <QComboBox>
#include <cstdint>
#include <functional>

inline constexpr int kLayerBoxId = 32909;

class CLayerBox : public QComboBox {
  public:
    explicit CLayerBox(QWidget* parent = nullptr);

    // Called with the layer chosen when the list closes. A list that closes with no line
    // selected (an empty box) calls nothing: there is no layer to choose.
    std::function<void(int32_t layer)> onLayerChosen;

    void hidePopup() override;

  private:
    void ReportChoice();
};
