const s = "\"quoted\" ??= back\\slash";
export default s;
