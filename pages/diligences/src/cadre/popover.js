// Fenêtres de détail (popovers) de Zezevovovo : une seule à l'écran, placée près de son ancre.
// Publie : fmPopShow, fmPopClose, tbPlacerPop.
// Le titre est un texte, ou un fragment html`…` quand il porte une icône ; libellés et valeurs des
// lignes sont posés comme texte : ils viennent souvent d'une importation et ne deviennent jamais du
// balisage.
// Attend : sjAuDemarrage, sjExecuter, sjSuivi.
'use strict';

let _tbPop = null;
let _tbPopDehors = null;

// Position d'une boîte (largeur l, hauteur h) près d'une ancre, dans une vue (largeur V.w, hauteur V.h).
function tbPlacerPop(ancre, l, h, V) {
  const marge = 12;
  let gauche = ancre.left;
  if (gauche + l > V.w - marge) gauche = V.w - l - marge;
  gauche = Math.max(marge, gauche);
  let haut;
  if (ancre.bottom + 8 + h <= V.h - marge) haut = ancre.bottom + 8;
  else if (ancre.top - h - 8 >= marge) haut = ancre.top - h - 8;
  else haut = Math.max(marge, Math.min((V.h - h) / 2, V.h - h - marge));
  return { left: gauche, top: haut };
}

function fmPopClose() {
  if (_tbPopDehors) { document.removeEventListener('click', _tbPopDehors, true); _tbPopDehors = null; }
  if (_tbPop) { _tbPop.remove(); _tbPop = null; }
}

function fmPopShow(anchor, title, rows, actions) {
  fmPopClose();
  const boite = document.createElement('div');
  boite.className = 'fm-pop';
  boite.setAttribute('role', 'dialog');
  boite.style.cssText = 'position:fixed;z-index:9500;min-width:280px;max-width:380px;left:0;top:0';
  const tete = document.createElement('div');
  tete.className = 'fm-pop-head';
  const titre = document.createElement('div');
  titre.className = 'fm-pop-title';
  titre.innerHTML = html`${title}`;
  const fermer = document.createElement('button');
  fermer.type = 'button';
  fermer.className = 'fm-pop-close';
  fermer.setAttribute('aria-label', 'Fermer');
  fermer.innerHTML = html`<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg>`;
  fermer.addEventListener('click', fmPopClose);
  tete.append(titre, fermer);
  const corps = document.createElement('div');
  corps.className = 'fm-pop-body';
  for (const r of rows || []) {
    const ligne = document.createElement('div');
    ligne.className = 'fm-pop-row';
    const l = document.createElement('span');
    l.className = 'fm-pop-l';
    l.textContent = r.l == null ? '' : String(r.l);
    const v = document.createElement('strong');
    v.className = 'fm-pop-v' + (r.c ? ' ' + r.c : '');
    v.textContent = r.v == null ? '' : String(r.v);
    ligne.append(l, v);
    corps.appendChild(ligne);
  }
  boite.append(tete, corps);
  if (actions && actions.length) {
    const pied = document.createElement('div');
    pied.className = 'fm-pop-foot';
    for (const a of actions) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'btn btn-sm';
      if (a.icone && sjSuivi._TB_ICONES && sjSuivi._TB_ICONES[a.icone]) b.innerHTML = html`${sjSuivi._TB_ICONES[a.icone]} `;
      b.appendChild(document.createTextNode(a.label));
      b.addEventListener('click', () => {
        fmPopClose();
        sjExecuter(a.fn);
      });
      pied.appendChild(b);
    }
    boite.appendChild(pied);
  }
  document.body.appendChild(boite);
  _tbPop = boite;
  const mesure = boite.getBoundingClientRect();
  const l = mesure.width || 320, h = mesure.height || 260;
  const a = anchor && anchor.getBoundingClientRect ? anchor.getBoundingClientRect() : { left: 12, top: 12, bottom: 12 };
  const p = tbPlacerPop(a, l, h, { w: window.innerWidth, h: window.innerHeight });
  boite.style.left = p.left + 'px';
  boite.style.top = p.top + 'px';
  // Un clic ailleurs ferme, mais pas le clic même qui vient d'ouvrir.
  setTimeout(() => {
    if (_tbPop !== boite) return;
    _tbPopDehors = (ev) => { if (_tbPop && !_tbPop.contains(ev.target)) fmPopClose(); };
    document.addEventListener('click', _tbPopDehors, true);
  }, 50);
}

sjAuDemarrage(function () {
  document.addEventListener('keydown', (ev) => { if (ev.key === 'Escape' && _tbPop) fmPopClose(); });
});
