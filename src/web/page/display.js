// The game's screen on the page's canvas. The game draws the VGA's frame (720x400 text,
// 320x200 graphics) into a canvas of its own size; the page's canvas shows it at the monitor's
// 4:3 shape, its lines a whole multiple where that fits.
export class Display {
  #canvas;
  #stage;
  #upright;
  #frame = document.createElement('canvas');
  #frameContext;
  #canvasContext;
  #framesPresented = 0;

  // `buttonsBelow()`: whether the touch buttons are shown, which on a phone held upright take
  // the room below the picture.
  constructor(canvas, stage, buttonsBelow) {
    this.#canvas = canvas;
    this.#stage = stage;
    this.#upright = buttonsBelow;
    this.#frame.width = 720;
    this.#frame.height = 400;
    this.#frameContext = this.#frame.getContext('2d');
    this.#canvasContext = canvas.getContext('2d', { alpha: false });
    const layOut = () => this.layOut();
    new ResizeObserver(layOut).observe(stage);
    window.addEventListener('resize', layOut);
    document.addEventListener('fullscreenchange', () => requestAnimationFrame(layOut));
  }

  get framesPresented() { return this.#framesPresented; }

  layOut() {
    const frame = this.#frame;
    const canvas = this.#canvas;
    const stage = this.#stage;
    if (frame.width === 0 || frame.height === 0) return;
    // On a phone held upright the picture sits at the top and the buttons take the rest.
    stage.style.flex = '';
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(stage.clientWidth * ratio);
    const height = Math.floor(stage.clientHeight * ratio);
    if (width <= 0 || height <= 0) return;
    // A phone held upright has room below the picture but not beside it: there the picture
    // grows taller than 4:3, up to a square, so that its letters are larger.
    const upright = this.#upright() && height > width;
    const tallest = upright ? width : Math.floor((width * 3) / 4);
    let h = Math.min(height, tallest);
    // Every line equally thick where that loses little room; else as large as it fits.
    const whole = h - (h % frame.height);
    if (whole >= frame.height && whole * 8 >= h * 7) h = whole;
    const w = Math.min(width, Math.floor((h * 4) / 3));
    // Drawn at whole multiples of the frame's pixels, then smoothed down to the shown size:
    // sharp, and every column as wide as the next.
    const across = Math.max(1, Math.ceil(w / frame.width));
    const down = Math.max(1, Math.ceil(h / frame.height));
    if (canvas.width !== frame.width * across || canvas.height !== frame.height * down) {
      canvas.width = frame.width * across;
      canvas.height = frame.height * down;
    }
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    canvas.style.left = `${(width - w) / 2 / ratio}px`;
    canvas.style.top = `${upright ? 0 : (height - h) / 2 / ratio}px`;
    if (upright) stage.style.flex = `0 0 ${h / ratio}px`;
    this.#redraw();
  }

  // The game's frame: RGBA pixels of the whole frame, of which the rectangle x, y, w, h changed.
  present(pixels, width, height, x, y, w, h) {
    const frame = this.#frame;
    const resized = frame.width !== width || frame.height !== height;
    if (resized) {
      frame.width = width;
      frame.height = height;
    }
    ++this.#framesPresented;
    const image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
    if (resized) {
      this.#frameContext.putImageData(image, 0, 0);
      this.layOut();
    } else {
      this.#frameContext.putImageData(image, 0, 0, x, y, w, h);
      this.#redraw(x, y, w, h);
    }
  }

  // The frame's pixels in a rectangle, as RGBA bytes.
  framePixels(x, y, w, h) {
    return Array.from(this.#frameContext.getImageData(x, y, w, h).data);
  }

  // The frame, or the part of it that changed, at the canvas's scale.
  #redraw(x = 0, y = 0, w = this.#frame.width, h = this.#frame.height) {
    const frame = this.#frame;
    if (frame.width === 0) return;
    const across = this.#canvas.width / frame.width;
    const down = this.#canvas.height / frame.height;
    this.#canvasContext.imageSmoothingEnabled = false;
    this.#canvasContext.drawImage(frame, x, y, w, h, x * across, y * down, w * across, h * down);
  }
}

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}
